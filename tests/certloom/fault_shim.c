/* Preloaded into certloom by the tests to make the random source or the key
   encoding fail, which the real library cannot be made to do on demand.
   CERTLOOM_FAULT selects the fault: "random" or "encode". */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

static int faultIs(const char* name) {
  const char* fault = getenv("CERTLOOM_FAULT");
  return fault != NULL && strcmp(fault, name) == 0;
}

int RAND_bytes(unsigned char* buffer, int count) {
  if (faultIs("random")) return 0;
  int (*real)(unsigned char*, int) = (int (*)(unsigned char*, int))dlsym(RTLD_NEXT, "RAND_bytes");
  return real(buffer, count);
}

int i2d_PKCS8_PRIV_KEY_INFO(const void* info, unsigned char** out) {
  if (faultIs("encode")) return -1;
  int (*real)(const void*, unsigned char**) =
      (int (*)(const void*, unsigned char**))dlsym(RTLD_NEXT, "i2d_PKCS8_PRIV_KEY_INFO");
  return real(info, out);
}
