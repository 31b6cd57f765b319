// The PNG reader of stb_image (Debian's libstb-dev), compiled once for the tests.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include "stb_image.h"
