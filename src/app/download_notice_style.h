// The download notice in the studio's words and look.
#pragma once

#include "framework/download_notice.h"

namespace app {

fw::DownloadNoticeStyle download_notice_style();

}  // namespace app
