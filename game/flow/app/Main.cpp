// The program's entry point: builds the application object and runs it. A
// failure to start, or a text thrown out of the run, is shown in a message
// box and ends the program with a non-zero status; so does a second copy of
// the program on the same data folder.
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "engine/files/PackFileSystem.h"
#include "game/flow/app/ZOLTApplication.h"
#include "platform/FolderLock.h"
#include "platform/MessageBox.h"

int main()
{
    // One copy of the game a data folder (the one above the working
    // folder): a second would write its stale settings and records over
    // those of the first. The lock is the folder's own, so a copy on
    // another data root (one made of links to this one's files) runs.
    const Sys::CFolderLock lock("..");
    if (lock.IsTakenByAnother()) {
        Sys::ShowMessageBox("The game is already running on this data folder.");
        return 1;
    }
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
