#include "../tools/probe/probe_control.h"
#include <tools/probe/probe_control.h>
#include <QObject>
