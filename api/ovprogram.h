// Engine-internal companion of orvela/orvela.h, shared by the interpreter object and the driver.
#ifndef ORVELA_API_OVPROGRAM_H
#define ORVELA_API_OVPROGRAM_H

#include "orvela/orvela.h"

#endif
