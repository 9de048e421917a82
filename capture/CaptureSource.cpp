/*
 * Holds the window's camera choice. ListDevices walks the platform list afresh, and OpenDevice
 * closes the camera before opening the chosen index. The selection and the open flag change only
 * when an open succeeds, and every failure records a fault.
 */
#include "capture/CaptureSource.h"

#include <cstring>

// Asks 640x480 by default, with no device selected (-1) and none open.
CCaptureSource::CCaptureSource()
    : m_nRequestedWidth(640),
      m_nRequestedHeight(480),
      m_bDeviceOpen(false),
      m_nDeviceCount(0),
      m_nSelectedDevice(-1),
      m_pCamera(new CCameraGraph) {}

CCaptureSource::~CCaptureSource() { delete m_pCamera; }

std::vector<std::string> CCaptureSource::ListDevices() {
  std::vector<std::string> names;
  m_nDeviceCount = CCameraGraph::CountDevices();
  for (int i = 0; i < m_nDeviceCount; ++i) {
    char name[kDeviceNameBytes] = {};
    // GetDeviceName returns 1 even when the name is unreadable, so the zeroed buffer yields "" and
    // keeps entry i at device i.
    if (CCameraGraph::GetDeviceName(i, name) == 1)
      names.emplace_back(name, strnlen(name, sizeof name));
  }
  return names;
}

bool CCaptureSource::OpenDevice(int index) {
  m_lastOpenFault = CameraFault::Unknown;
  m_nDeviceCount = CCameraGraph::CountDevices();
  if (index >= m_nDeviceCount) return false;
  // Reopening the device that is already open is refused, so it keeps running.
  if (index == m_nSelectedDevice && m_bDeviceOpen) return false;
  m_pCamera->Close();
  if (!m_pCamera->Open(index, m_nRequestedWidth, m_nRequestedHeight)) {
    m_lastOpenFault = m_pCamera->LastFault();
    return false;
  }
  m_nSelectedDevice = index;
  m_bDeviceOpen = true;
  m_lastOpenFault = CameraFault::None;
  return true;
}
