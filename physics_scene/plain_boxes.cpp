// tessaly's boxes: dropped into the world, which alone holds them.

#include "large_boxes.h"
#include "scene_routines.h"

void spawnBox()
{
    dropLargeBox();
}
