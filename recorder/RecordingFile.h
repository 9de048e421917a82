#pragma once
// The record of the running recording: where it goes, its picture size and
// rate, the frame header that borrows each frame's pixels, the writer whose
// release completes the file, and the lock on the file that keeps the
// repair of cut recordings off it. At most one exists at a time.

#include <memory>
#include <opencv2/videoio.hpp>
#include <string>

#include "platform/recordings/FileLock.h"
#include "recorder/ImageHeader.h"

class CRecordingFile {
 public:
  std::string m_strPath;
  int m_nWidth = 640;
  int m_nHeight = 480;
  int m_nFrameRate = 25;
  // Declared before the writer so that it is let go only after the writer
  // has completed the file.
  recordings::FileLock m_lock;
  std::unique_ptr<ImageHeader> m_pHeader;
  std::unique_ptr<cv::VideoWriter> m_pWriter;
};

// Opens an XVID AVI writer through FFmpeg for the record's path, size and
// rate, in colour, and takes the new file's lock into `file.m_lock`. Null
// when the file cannot be made (folder missing or not writable, encoder not
// available).
std::unique_ptr<cv::VideoWriter> CreateVideoWriter(CRecordingFile& file);

// Creates every missing folder along `path`, outermost first. Only '/'
// separates folders; a name that stands already (folder or file) or that
// cannot be made is passed over. Reports nothing.
void CreateNestedFolder(const std::string& path);
