#include "editortestsupport.h"
