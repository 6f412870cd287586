/* Preloaded into the program by a test: appends the name of every environment variable the
   program reads through getenv to the file $NUBREL_GETENV_LOG, one a line. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

typedef char* (*getenv_fn)(const char*);

char* getenv(const char* name) {
  static getenv_fn real = NULL;
  if (real == NULL) real = (getenv_fn)dlsym(RTLD_NEXT, "getenv");
  const char* log = real("NUBREL_GETENV_LOG");
  if (log != NULL && name != NULL) {
    int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
      /* One write per name keeps the lines of threads apart. */
      char line[256];
      size_t length = strnlen(name, sizeof line - 1);
      memcpy(line, name, length);
      line[length] = '\n';
      (void)!write(fd, line, length + 1);
      close(fd);
    }
  }
  return real(name);
}
