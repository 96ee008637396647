/*
 * Copies the shape and colour of a picture to an image.
 */
#include "audio/SwitchPicture.h"

#include "platform/ui/Image.h"

void SwitchPicture::ShowOn(Image* image) const {
    if (image == nullptr) return;
    image->shape = shape;
    image->color = color;
}
