#include "app/run_app.h"

int main(int argc, char** argv) { return nubrel::app::run_app(argc, argv); }
