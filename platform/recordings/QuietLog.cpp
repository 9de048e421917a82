#include "platform/recordings/QuietLog.h"

#include <cstdarg>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace recordings {
namespace {

thread_local bool t_quiet = false;

void Log(void* context, int level, const char* format, va_list args) {
  if (!t_quiet) av_log_default_callback(context, level, format, args);
}

}  // namespace

QuietLog::QuietLog() : m_wasQuiet(t_quiet) {
  // FFmpeg has one log callback for the process; this one passes every
  // message on to FFmpeg's default one unless its thread asked for quiet.
  static std::once_flag installed;
  std::call_once(installed, [] { av_log_set_callback(Log); });
  t_quiet = true;
}

QuietLog::~QuietLog() { t_quiet = m_wasQuiet; }

}  // namespace recordings
