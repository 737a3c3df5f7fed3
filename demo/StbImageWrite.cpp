// The PNG writer of Debian's stb headers, compiled into the demo.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
