// SPDX-License-Identifier: MIT
// The demonstration program exactly as its own entry starts it, plus the report of its first
// paint that the start-up measurement waits for; the program itself reads no environment.
#include "Program.h"
#include "ShownReport.h"

int main(int argc, char* argv[]) {
    const std::unique_ptr<QApplication> Application = InitialiseApplication(argc, argv);
    if (!Application)
        return 1;
    const std::unique_ptr<TForm1> Form1 = CreateForm1();
    if (!Form1)
        return 1;
    ReportShown(*Form1);
    Form1->show();
    return Application->exec();
}
