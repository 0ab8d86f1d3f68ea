/* Preloaded into certloom by the tests to make the random source, the key
   encoding or closing a key file fail, or to draw fixed random bytes, which
   the real library and system cannot be made to do on demand.
   CERTLOOM_FAULT selects the fault: "random", "encode", "close-key", or
   "serial-limit" (all one bits on the first draw, zeros after it). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int faultIs(const char* name) {
  const char* fault = getenv("CERTLOOM_FAULT");
  return fault != NULL && strcmp(fault, name) == 0;
}

int RAND_bytes(unsigned char* buffer, int count) {
  if (faultIs("random")) return 0;
  if (faultIs("serial-limit")) {
    static int draws = 0;
    memset(buffer, draws++ == 0 ? 0xff : 0x00, (size_t)count);
    return 1;
  }
  int (*real)(unsigned char*, int) = (int (*)(unsigned char*, int))dlsym(RTLD_NEXT, "RAND_bytes");
  return real(buffer, count);
}

int i2d_PKCS8_PRIV_KEY_INFO(const void* info, unsigned char** out) {
  if (faultIs("encode")) return -1;
  int (*real)(const void*, unsigned char**) =
      (int (*)(const void*, unsigned char**))dlsym(RTLD_NEXT, "i2d_PKCS8_PRIV_KEY_INFO");
  return real(info, out);
}

int close(int fd) {
  int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "close");
  if (!faultIs("close-key")) return real(fd);
  char link[64], target[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  int result = real(fd);
  if (n > 4 && memcmp(target + n - 4, ".key", 4) == 0) {
    errno = EIO;
    return -1;
  }
  return result;
}
