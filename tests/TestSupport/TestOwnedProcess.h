#pragma once

class QProcess;

// Ties a process a test starts to the test process: the kernel sends it
// SIGTERM when the test process dies, however it ends (a crash, a kill, a
// timeout), so an aborted run leaves nothing running. Call before start().
void endWithThisTest(QProcess &process);
