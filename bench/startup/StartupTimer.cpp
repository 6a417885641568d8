#include <xcb/xcb.h>

#include <signal.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

// Times programs from the outside, from fork and exec to the X server mapping their first top-level window,
// taking turns between them so that a change of load on the machine weighs on each alike. Each program is
// ended once its window is mapped, and waited for, before the next start.
//
// Usage: kestrelux-startup-timer RUNS PROGRAM...
// Prints every time, then one line per program: its medians in milliseconds, to the map and on a processor
// (its threads' time on a processor until the map: other programs on the machine sway it less than the time
// to the map), each also as a ratio to the last program's.

namespace {

constexpr int mapTimeoutMs = 20'000;

double nowMs()
{
    timespec moment{};
    clock_gettime(CLOCK_MONOTONIC, &moment);
    return double(moment.tv_sec) * 1e3 + double(moment.tv_nsec) / 1e6;
}

// Waits for a top-level window, not one of a menu or tool tip, to be mapped on the screen's root.
bool waitForTopLevelMap(xcb_connection_t *connection, xcb_window_t root, double deadline)
{
    const int socket = xcb_get_file_descriptor(connection);
    while (nowMs() < deadline) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                                reinterpret_cast<xcb_map_notify_event_t *>(event)->event == root &&
                                !reinterpret_cast<xcb_map_notify_event_t *>(event)->override_redirect;
            std::free(event);
            if (mapped)
                return true;
        }
        if (xcb_connection_has_error(connection))
            return false;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(socket, &readable);
        timeval wait{0, 2'000};
        select(socket + 1, &readable, nullptr, nullptr, &wait);
    }
    return false;
}

// The X server, watched for windows mapped on its root. The one connection stays open over every start, which
// also keeps the server from resetting when a measured program, its last other client, leaves.
struct Screen
{
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;
};

Screen watchScreen()
{
    Screen screen;
    screen.connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(screen.connection)) {
        std::fprintf(stderr, "cannot connect to the X server (DISPLAY)\n");
        std::exit(2);
    }
    screen.root = xcb_setup_roots_iterator(xcb_get_setup(screen.connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t selected =
        xcb_change_window_attributes_checked(screen.connection, screen.root, XCB_CW_EVENT_MASK, &mask);
    if (xcb_generic_error_t *error = xcb_request_check(screen.connection, selected)) {
        std::free(error);
        std::fprintf(stderr, "cannot watch the root window\n");
        std::exit(2);
    }
    return screen;
}

// The time the process's threads have spent on a processor so far, in milliseconds.
double processorMs(pid_t process)
{
    const std::string tasks = "/proc/" + std::to_string(process) + "/task";
    DIR *folder = opendir(tasks.c_str());
    if (!folder)
        return 0;
    double total = 0;
    while (const dirent *entry = readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        if (FILE *file = std::fopen((tasks + '/' + entry->d_name + "/schedstat").c_str(), "r")) {
            unsigned long long running = 0;
            if (std::fscanf(file, "%llu", &running) == 1)
                total += double(running) / 1e6;
            std::fclose(file);
        }
    }
    closedir(folder);
    return total;
}

struct Start
{
    double toMapMs;
    double processorMs;
};

// One start of the program: the time to its window's map and the processor time it took until then, or none
// when it exits or maps nothing in time.
std::optional<Start> timeOneStart(const Screen &screen, const char *program)
{
    // What the last program left behind (its windows' unmapping, destruction) is not this start's.
    std::free(xcb_get_input_focus_reply(screen.connection, xcb_get_input_focus(screen.connection), nullptr));
    while (xcb_generic_event_t *event = xcb_poll_for_event(screen.connection))
        std::free(event);

    const double started = nowMs();
    const pid_t child = fork();
    if (child == 0) {
        execl(program, program, static_cast<char *>(nullptr));
        std::perror(program);
        _exit(127);
    }
    std::optional<Start> elapsed;
    if (child > 0 && waitForTopLevelMap(screen.connection, screen.root, started + mapTimeoutMs))
        elapsed = Start{nowMs() - started, processorMs(child)};
    if (child > 0) {
        kill(child, SIGTERM);
        int status = 0;
        waitpid(child, &status, 0);
    }
    return elapsed;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s RUNS PROGRAM...\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    if (runs < 1) {
        std::fprintf(stderr, "RUNS must be a positive number\n");
        return 2;
    }
    const std::vector<const char *> programs(argv + 2, argv + argc);
    const Screen screen = watchScreen();
    // One start of each first, not counted: it fills the page cache as a user's second start finds it.
    for (const char *program : programs) {
        if (!timeOneStart(screen, program)) {
            std::fprintf(stderr, "%s mapped no window\n", program);
            return 1;
        }
    }
    std::vector<std::vector<double>> times(programs.size());
    std::vector<std::vector<double>> processor(programs.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            const std::optional<Start> elapsed = timeOneStart(screen, programs[p]);
            if (!elapsed) {
                std::fprintf(stderr, "%s mapped no window\n", programs[p]);
                return 1;
            }
            times[p].push_back(elapsed->toMapMs);
            processor[p].push_back(elapsed->processorMs);
        }
    }
    const auto name = [](const char *path) {
        const std::string whole(path);
        return whole.substr(whole.rfind('/') + 1);
    };
    for (std::size_t p = 0; p < programs.size(); ++p) {
        std::printf("%s, to map:", programs[p]);
        for (double elapsed : times[p])
            std::printf(" %.1f", elapsed);
        std::printf("\n%s, processor:", programs[p]);
        for (double elapsed : processor[p])
            std::printf(" %.1f", elapsed);
        std::printf("\n");
    }
    const double yardstick = median(times.back());
    const double yardstickProcessor = median(processor.back());
    for (std::size_t p = 0; p < programs.size(); ++p) {
        std::printf("start-up to map  %-24s median %6.1f ms (%.2f x %s); processor %6.1f ms (%.2f x)\n",
                    name(programs[p]).c_str(), median(times[p]), median(times[p]) / yardstick,
                    name(programs.back()).c_str(), median(processor[p]),
                    median(processor[p]) / yardstickProcessor);
    }
    return 0;
}
