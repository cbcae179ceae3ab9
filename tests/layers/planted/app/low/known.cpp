// Planted: an upward include on the list of known ones.
#include <high/b.h>
