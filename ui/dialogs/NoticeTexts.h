#pragma once

// The source text (translation key in the context "TeskarTextDef") of the
// notice of message code `code` (testDialogMsgCode), or null for a code
// without text: 3, 4, 11, 19 and anything outside 0..31. Code 31 takes four values
// (%1 to %4). Pure.
const char* noticeSourceText(int code);
