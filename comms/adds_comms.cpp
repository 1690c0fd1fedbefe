#include "comms/adds_comms.h"
