#pragma once

#include <exception>

// Whether a change whose sending failed this way may still have been applied by the site: it went out and no
// answer that says otherwise came back (a time-out, a connection closed while waiting, an answer that could
// not be read, a stop once under way). A refusal of the site, a connection or a proxy that could not be had,
// and a file that could not be read are sure not to have reached it.
bool mayHaveReachedTheSite(const std::exception &error);
