// The process-wide debug switch: the driver sets it for -d, the configuration compiler and the
// loaders print their diagnostics to standard error while it is non-zero.
#include "orvela/config.h"

int GlobalDebugDisplayFlag = 0;
