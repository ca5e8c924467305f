// The program's entry point: builds the application object and runs it. A
// failure to start, or a text thrown out of the run, is shown in a message
// box and ends the program with a non-zero status.
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "engine/files/PackFileSystem.h"
#include "game/flow/app/ZOLTApplication.h"
#include "platform/MessageBox.h"

int main()
{
    int status = 0;
    std::unique_ptr<CZOLTApplication> application;
    try {
        application = std::make_unique<CZOLTApplication>();
        if (!application->Start(false)) {
            Sys::ShowMessageBox("The program could not start: " + application->GetStartError());
            status = 1;
        }
    } catch (const char* text) {
        Sys::ShowMessageBox(text ? text : "");
        status = 1;
    } catch (const std::bad_alloc&) {
        Sys::ShowMessageBox(MemoryFailureMessage());
        status = 1;
    } catch (const std::length_error&) {
        Sys::ShowMessageBox(MemoryFailureMessage());
        status = 1;
    } catch (const std::exception& e) {
        Sys::ShowMessageBox(e.what());
        status = 1;
    }
    application.reset();
    return status;
}
