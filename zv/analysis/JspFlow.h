#pragma once

#include "Analysis.h"
#include "JspCode.h"

// A light source-to-sink check over the folded tokens of one page: request
// input (parameters, headers, body, cookies, multipart parts) is followed
// through assignments, calls of the page's own methods and buffers filled
// from it, to command execution, reflection, script engines, class loading,
// file writes, socket relays, JDBC, JNDI and expression languages. Names are
// taken page-wide (no scopes): a few passes reach a fixed point.
namespace Analysis::Jsp {

std::vector<Finding> trace(const std::vector<Token>& tokens);

} // namespace Analysis::Jsp
