#include "plugin.h"

void PlugIn::readPreferences() {}
void PlugIn::writePreferences() {}
