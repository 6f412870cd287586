#include "app/context_thread.h"

#include <pthread.h>

#include <optional>

namespace nubrel::app {

namespace {

struct Job {
  const ui::AssetStoreData* assets;
  std::optional<ui::AppContext> context;
};

void* context_thread_body(void* data) {
  auto* job = static_cast<Job*>(data);
  pthread_setname_np(pthread_self(), "app-context");
  job->context.emplace(ui::app_context(*job->assets));
  return nullptr;
}

}  // namespace

Result<ui::AppContext> build_app_context(const ui::AssetStoreData& assets) {
  Job job{&assets, std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kContextStackBytes);
  pthread_t thread;
  int started = pthread_create(&thread, &attributes, context_thread_body, &job);
  pthread_attr_destroy(&attributes);
  if (started != 0) return error("unable to create thread with 8MiB stack");
  pthread_join(thread, nullptr);
  return std::move(*job.context);
}

}  // namespace nubrel::app
