/* bridge-trips.h: what the bridge floors (minimal-bridge.c, minimal-extension.c)
 * share: the round trips counted after a warm-up, and the line they print, the
 * same as bridge-bench's. Header only: each floor is one file built by cc. */
#include <gtk/gtk.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

enum { kWarmUp = 200 };

typedef struct {
    const char* name;
    WebKitWebView* view;
    long trips;
    long next;
    gint64 last;
    gint64 first;
    gint64* cycles;
    int failed;
} Bench;

static int CompareTimes(const void* a, const void* b) {
    const gint64 x = *(const gint64*)a, y = *(const gint64*)b;
    return x < y ? -1 : x > y;
}

static double Percentile(const gint64* sorted, long count, double p) {
    long rank = (long)(p * (double)count + 0.999999);
    if (rank < 1) rank = 1;
    return (double)sorted[rank - 1] / 1000.0;
}

static void Finish(Bench* bench, const char* error) {
    if (error) {
        g_printerr("%s: %s\n", bench->name, error);
        bench->failed = 1;
    } else {
        const double seconds = (double)(bench->last - bench->first) / 1e6;
        qsort(bench->cycles, (size_t)bench->trips, sizeof(gint64), CompareTimes);
        g_print("trips %ld rate %.0f p50_ms %.3f p99_ms %.3f\n", bench->trips, (double)bench->trips / seconds,
                Percentile(bench->cycles, bench->trips, 0.50), Percentile(bench->cycles, bench->trips, 0.99));
    }
    gtk_main_quit();
}

/* Ping n arrived now: 1 when the page is to get pong n + 1, 0 when the bench is over. */
static int Counted(Bench* bench, long n) {
    const gint64 now = g_get_monotonic_time();
    if (n != bench->next) {
        Finish(bench, "a ping out of order");
        return 0;
    }
    if (n == kWarmUp) bench->first = now;
    if (n > kWarmUp) bench->cycles[n - kWarmUp - 1] = now - bench->last;
    bench->last = now;
    if (n == kWarmUp + bench->trips) {
        Finish(bench, NULL);
        return 0;
    }
    bench->next = n + 1;
    return 1;
}

/* NAME PAGE [TRIPS]: the page's text (null: the usage or the failure was told). */
static gchar* StartBench(Bench* bench, const char* name, int argc, char** argv) {
    bench->name = name;
    if (argc < 2) {
        g_printerr("usage: %s PAGE [TRIPS]\n", name);
        return NULL;
    }
    gchar* page = NULL;
    if (!g_file_get_contents(argv[1], &page, NULL, NULL)) {
        g_printerr("%s: cannot read %s\n", name, argv[1]);
        return NULL;
    }
    bench->trips = argc > 2 ? strtol(argv[2], NULL, 10) : 2000;
    if (bench->trips < 1) bench->trips = 1;
    bench->cycles = g_new0(gint64, bench->trips);
    return page;
}
