// SPDX-License-Identifier: MIT
#include "Program.h"

int main(int argc, char* argv[]) {
    const std::unique_ptr<QApplication> Application = InitialiseApplication(argc, argv);
    if (!Application)
        return 1;
    const std::unique_ptr<TForm1> Form1 = CreateForm1();
    if (!Form1)
        return 1;
    Form1->show();
    return Application->exec();
}
