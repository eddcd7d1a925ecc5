#pragma once

#include <chrono>
#include <functional>

class QObject;

namespace NextFrame {
// Runs `work` once the window showing `view` (an item) has drawn its next
// frame, or at once while the view is in no window or a hidden one; never once
// `context` is gone. For work the frame does not need, such as starting
// commands: each one forks this process and takes CPU the frame is drawn with.
// A window shown but not yet exposed draws its first frame soon, so the work
// waits for that frame too, though no longer than `longestWait`.
void afterShown(const QObject *view, const QObject *context, std::function<void()> work,
                std::chrono::milliseconds longestWait = std::chrono::seconds(2));
// The same, waiting past the frames that show a passing screen (a start-up
// check) for the first frame drawn while `isSettled` holds. `isSettled` is
// read while each frame's scene is taken, with the main thread waiting, so the
// work never starts on the frame before the settled one.
void afterSettled(const QObject *view, const QObject *context, std::function<bool()> isSettled,
                  std::function<void()> work, std::chrono::milliseconds longestWait = std::chrono::seconds(2));
}
