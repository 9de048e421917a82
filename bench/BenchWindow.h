#pragma once
// What a benchmark of the real window sets up around it.

#include <QByteArray>
#include <QtGlobal>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/ui/MessageBox.h"
#include "platform/ui/Resources.h"
#include "res/ProgramResources.h"

namespace bench {

// A fresh folder under the system's temporary folder, removed with
// everything in it when this goes, unless kept.
class ScratchFolder {
 public:
  explicit ScratchFolder(const char* name) {
    std::error_code error;
    std::string pattern =
        (std::filesystem::temp_directory_path(error) / (std::string(name) + "-XXXXXX")).string();
    if (!error && mkdtemp(pattern.data()) != nullptr) m_path = pattern;
  }
  ~ScratchFolder() {
    std::error_code error;
    if (!m_path.empty() && !m_keep) std::filesystem::remove_all(m_path, error);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return m_path; }
  void Keep() { m_keep = true; }

 private:
  std::string m_path;
  bool m_keep = false;
};

// Qt's offscreen platform, unless the caller named one. Before the
// QApplication is made.
inline void UseOffscreenUnlessNamed() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The program's dialogs and pictures, and message boxes printed instead of
// waiting for a person. After the application objects are made.
inline void UseProgramResourcesAndPrintBoxes() {
  AfxSetResourceHandle(&ProgramResources());
  AfxSetMessageBoxHandler([](const MessageBoxRequest& box) {
    std::fprintf(stderr, "message box \"%s\": %s\n", box.caption.c_str(), box.text.c_str());
    return IDOK;
  });
}

}  // namespace bench
