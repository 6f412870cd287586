#include "platform/threads/sized_thread.h"

#include <pthread.h>

namespace nubrel::platform::threads {

namespace {

struct Job {
  const char* name;
  const std::function<void()>* work;
};

void* thread_body(void* data) {
  const auto* job = static_cast<const Job*>(data);
  pthread_setname_np(pthread_self(), job->name);
  (*job->work)();
  return nullptr;
}

}  // namespace

bool run_on_sized_thread(std::size_t stack_bytes, const char* name,
                         const std::function<void()>& work) {
  Job job{name, &work};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread;
  int started = pthread_create(&thread, &attributes, thread_body, &job);
  pthread_attr_destroy(&attributes);
  if (started != 0) return false;
  pthread_join(thread, nullptr);
  return true;
}

}  // namespace nubrel::platform::threads
