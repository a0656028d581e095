// The one place the stb libraries the interface uses are compiled. Built from
// the headers rather than linked, so the same code goes into every platform's
// build (the system's libstb exists only for the desktop).
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb_image.h>
