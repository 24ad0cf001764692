// Not built: a file of the plot library that includes the card driver's header, which the include
// rule of zq_plot refuses (tests/plot/CMakeLists.txt).
#include "zq7260fp_plotCurve.h"

#include <zq7260.h>
