#pragma once
// The browser build has no libmpg123: a clip request hands MP3 bytes to the
// browser's own audio decoder instead (WebClipRequest.cpp). This header gives
// the engine's decoder the few declarations it is written against, and
// WebMp3Decoder.cpp answers every call with an error that says so, so an MP3
// reaching it (an MP3 asset loaded synchronously; the game ships none) fails
// cleanly instead of the build carrying a second decoder.
#include <stddef.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct mpg123_handle_struct mpg123_handle;
typedef ssize_t mpg123_ssize_t;

enum { MPG123_DONE = -12, MPG123_NEW_FORMAT = -11, MPG123_ERR = -1, MPG123_OK = 0 };
enum { MPG123_FLAGS = 2 };
enum { MPG123_GAPLESS = 0x40, MPG123_QUIET = 0x20 };
enum { MPG123_MONO = 1, MPG123_STEREO = 2 };
enum { MPG123_ENC_SIGNED_16 = 0xd0 };

int mpg123_init(void);
mpg123_handle* mpg123_new(const char* decoder, int* error);
void mpg123_delete(mpg123_handle* mh);
int mpg123_close(mpg123_handle* mh);
const char* mpg123_plain_strerror(int errcode);
const char* mpg123_strerror(mpg123_handle* mh);
int mpg123_param(mpg123_handle* mh, int type, long value, double fvalue);
int mpg123_format_none(mpg123_handle* mh);
int mpg123_format(mpg123_handle* mh, long rate, int channels, int encodings);
int mpg123_replace_reader_handle(mpg123_handle* mh, mpg123_ssize_t (*r_read)(void*, void*, size_t),
                                 off_t (*r_lseek)(void*, off_t, int), void (*cleanup)(void*));
int mpg123_open_handle(mpg123_handle* mh, void* iohandle);
int mpg123_getformat(mpg123_handle* mh, long* rate, int* channels, int* encoding);
int mpg123_read(mpg123_handle* mh, void* outmemory, size_t outmemsize, size_t* done);

#ifdef __cplusplus
}
#endif
