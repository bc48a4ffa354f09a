// A program that needs libvantor_gone.so, looked for beside it ($ORIGIN).
#include <cstdio>

int vantor_gone_answer();

int main() {
    std::printf("answer %d\n", vantor_gone_answer());
    return 0;
}
