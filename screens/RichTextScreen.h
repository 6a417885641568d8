#pragma once

#include <QWidget>

#include <memory>

class ScreenSession;

// A description holding every kind of block and inline piece, drawn as the issue detail draws it, with one
// expandable section opened and a mention of the signed-in user.
std::unique_ptr<QWidget> richTextScreen(ScreenSession &session);
