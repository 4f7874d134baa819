#pragma once
#include <QImage>
#include <QString>

#include <cstddef>
#include <functional>
#include <string>

namespace osbn::test {

// The private user-data parent folder of this test process (APPDATA points at it).
QString user_data_root();
// A fresh empty folder under the test process's temporary root.
QString fresh_dir(const QString& name);
// The source tree, for fixtures.
QString source_dir();
QString binary_dir();
// Whether this test process has an X display (DISPLAY tests).
bool has_display();
// How many times `needle` stands in `hay` (overlapping ones counted): log-line counts.
size_t count_of(const std::string& hay, const std::string& needle);
// Writes a picture under <build>/test-artifacts/ for a person to look at; returns its path.
QString save_artifact(const QImage& image, const QString& name);

// Runs the event loop for `ms` milliseconds.
void pump_ms(int ms);
// Runs the event loop until `done` holds or `ms` milliseconds passed; returns `done()`. Waits in
// tests poll with a generous limit: timers on a loaded machine run late.
bool pump_until(const std::function<bool()>& done, int ms = 3000);

// Polls `done` every `step_ms` without running this process's event loop (for waits on other
// processes, windows of another program or files) until it holds or `ms` passed; returns `done()`.
bool poll_until(const std::function<bool()>& done, int ms = 30000, int step_ms = 20);

}  // namespace osbn::test
