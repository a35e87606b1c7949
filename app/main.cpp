#include "app/TarvokApp.h"
#include "res/Resource.h"

CTarvokApp theApp;

int main(int argc, char** argv) {
    AfxSetResourceTable(&TarvokResources());
    return AfxWinMain(argc, argv);
}
