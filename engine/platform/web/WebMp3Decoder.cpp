// See include/mpg123.h: in the browser build every MP3 call fails with one
// clear reason, before any handle exists.
#ifdef __EMSCRIPTEN__
#include <mpg123.h>

extern "C" {
// Start-up reports success; the failure comes from mpg123_new.
int mpg123_init(void) { return MPG123_OK; }
mpg123_handle* mpg123_new(const char*, int* error) {
  // The error pointer is optional; the null handle alone also signals failure.
  if (error) *error = MPG123_ERR;
  return nullptr;
}
// Nothing to free, since mpg123_new hands out no handle.
void mpg123_delete(mpg123_handle*) {}
int mpg123_close(mpg123_handle*) { return MPG123_OK; }
// The code is ignored: each error gets this same text, also through mpg123_strerror.
const char* mpg123_plain_strerror(int) {
  return "the browser build decodes MP3 only through a clip request (the browser's own decoder)";
}
const char* mpg123_strerror(mpg123_handle*) { return mpg123_plain_strerror(MPG123_ERR); }
int mpg123_param(mpg123_handle*, int, long, double) { return MPG123_ERR; }
int mpg123_format_none(mpg123_handle*) { return MPG123_ERR; }
int mpg123_format(mpg123_handle*, long, int, int) { return MPG123_ERR; }
int mpg123_replace_reader_handle(mpg123_handle*, mpg123_ssize_t (*)(void*, void*, size_t), off_t (*)(void*, off_t, int),
                                 void (*)(void*)) {
  return MPG123_ERR;
}
int mpg123_open_handle(mpg123_handle*, void*) { return MPG123_ERR; }
int mpg123_getformat(mpg123_handle*, long*, int*, int*) { return MPG123_ERR; }
int mpg123_read(mpg123_handle*, void*, size_t, size_t* done) {
  // Zeroed so that a caller reading the count despite the error sees no decoded bytes.
  if (done) *done = 0;
  return MPG123_ERR;
}
}
#endif
