// The picture on the easel kept in the disk folder while the page is hidden or left
// (web/web_recovery.cpp), for the browser's frontend.
#pragma once

namespace host {

// A paint program starts anew with a blank picture: the next picture kept is a new file,
// and the one the last program kept stays as it is.
void recovery_forget();

} // namespace host
