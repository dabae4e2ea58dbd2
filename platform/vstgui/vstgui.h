#pragma once

// The whole toolkit in one include.
#include "cbaseobject.h"
#include "ccontrol.h"
#include "cdragcontainer.h"
#include "cdrawcontext.h"
#include "cfontdesc.h"
#include "cframe.h"
#include "cview.h"
#include "cviewcontainer.h"
#include "vstguitypes.h"
