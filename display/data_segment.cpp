// The data segment's one instance.
#include "display/data_segment.h"

DataSegment data_segment;
