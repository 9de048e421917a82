/*
 * Creates and tears down the camera's COM apartment, and resets the graph so the same object can
 * be opened again.
 */
#include "capture/CameraGraph.h"

#include "platform/media/dshow.h"

CCameraGraph::CCameraGraph() { CoInitialize(nullptr); }

CCameraGraph::~CCameraGraph() {
  // Close releases the interfaces before CoUninitialize ends the apartment.
  Close();
  CoUninitialize();
}

void CCameraGraph::Close() {
  // Only a built graph is stopped, since only then is m_spControl set.
  if (m_bGraphBuilt) m_spControl->Stop();
  m_spCaptureBuilder.Release();
  m_spFilterGraph.Release();
  m_spGrabber.Release();
  m_spControl.Release();
  m_spEvents.Release();
  m_spGrabberFilter.Release();
  m_spSourceFilter.Release();
  m_spSinkFilter.Release();
  m_spGrabberIn.Release();
  m_spGrabberOut.Release();
  m_spSourceOut.Release();
  m_spSinkIn.Release();
  m_pImage.reset();
  m_bGraphBuilt = false;
  m_bNewFrame = false;
  m_bStreamEnded = false;
  m_nFrameWidth = 0;
  m_nFrameHeight = 0;
  // A zero sample size makes the next successful grab build a fresh image.
  m_nSampleBytes = 0;
}
