#pragma once
// Why a camera could not be opened or stopped delivering, as far as the
// operator is told: the causes the window has words for.

#include "platform/media/com/Unknown.h"

enum class CameraFault {
  None,          // nothing failed
  Unknown,       // it failed, for a reason the operator has no words for
  Busy,          // another program holds the camera
  NoPermission,  // the user may not open it
  NoFormat,      // it offers no picture format the program converts
};

// The cause a failed platform result stands for; None for a success.
CameraFault CameraFaultFromResult(HRESULT hr);
