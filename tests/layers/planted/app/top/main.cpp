#include "high/b.h"
#include "low/a.h"
#include <probe_control.h>
