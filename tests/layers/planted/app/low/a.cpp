// Planted: the same, climbing from beside the file.
#include "a.h"
#  include "../high/b.h"
#include <QString>
