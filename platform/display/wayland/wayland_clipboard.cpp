// The clipboard through the seat's data device. A copy offers our text as
// a data source, which the compositor makes the selection; a paste reads
// the selection's text through a pipe, or our own text straight away when
// the selection is ours (asking the compositor for it would have it ask
// us, who would be waiting).
#include "platform/display/wayland/wayland_driver.h"

#include <wayland-client.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/system.h"
#include "platform/utf8.h"

namespace platform::wayland {
namespace {

constexpr const char* kTextTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"};
constexpr int kPasteWaitMilliseconds = 2000;

WaylandDriver* DriverOf(void* data) { return static_cast<WaylandDriver*>(data); }

bool IsTextType(const char* mime) {
    for (const char* type : kTextTypes)
        if (std::strcmp(mime, type) == 0) return true;
    return false;
}

void OfferMime(void* data, wl_data_offer* offer, const char* mime) { DriverOf(data)->OnOfferMime(offer, mime); }
void OfferSourceActions(void*, wl_data_offer*, uint32_t) {}
void OfferAction(void*, wl_data_offer*, uint32_t) {}
const wl_data_offer_listener kOfferListener = {OfferMime, OfferSourceActions, OfferAction};

void DeviceDataOffer(void* data, wl_data_device*, wl_data_offer* offer) { DriverOf(data)->OnDataOffer(offer); }
void DeviceEnter(void*, wl_data_device*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t, wl_data_offer*) {}
void DeviceLeave(void*, wl_data_device*) {}
void DeviceMotion(void*, wl_data_device*, uint32_t, wl_fixed_t, wl_fixed_t) {}
void DeviceDrop(void*, wl_data_device*) {}
void DeviceSelection(void* data, wl_data_device*, wl_data_offer* offer) { DriverOf(data)->OnSelection(offer); }

void SourceTarget(void*, wl_data_source*, const char*) {}
void SourceSend(void* data, wl_data_source* source, const char* mime, int fd) {
    DriverOf(data)->OnSourceSend(source, mime, fd);
}
void SourceCancelled(void* data, wl_data_source* source) { DriverOf(data)->OnSourceCancelled(source); }
void SourceDropPerformed(void*, wl_data_source*) {}
void SourceFinished(void*, wl_data_source*) {}
void SourceAction(void*, wl_data_source*, uint32_t) {}
const wl_data_source_listener kSourceListener = {SourceTarget,        SourceSend,     SourceCancelled,
                                                 SourceDropPerformed, SourceFinished, SourceAction};

}  // namespace

const wl_data_device_listener kDataDeviceListener = {DeviceDataOffer, DeviceEnter, DeviceLeave,
                                                     DeviceMotion,    DeviceDrop,  DeviceSelection};

// A new offer's types come before it is named the selection (or a drag's
// offer, which we do not take).
void WaylandDriver::OnDataOffer(wl_data_offer* offer) {
    if (newOffer != nullptr && newOffer != selection) wl_data_offer_destroy(newOffer);
    newOffer = offer;
    newOfferText = false;
    wl_data_offer_add_listener(offer, &kOfferListener, this);
}

void WaylandDriver::OnOfferMime(wl_data_offer* offer, const char* mime) {
    if (offer == newOffer && IsTextType(mime)) newOfferText = true;
}

void WaylandDriver::OnSelection(wl_data_offer* offer) {
    if (selection != nullptr && selection != offer) wl_data_offer_destroy(selection);
    selection = offer;
    selectionText = offer != nullptr && offer == newOffer && newOfferText;
    if (offer == newOffer) newOffer = nullptr;
}

void WaylandDriver::SetClipboardText(const char* text) {
    if (dataDeviceManager == nullptr || dataDevice == nullptr) return;
    clipboardText = text;
    if (source != nullptr) wl_data_source_destroy(source);
    source = wl_data_device_manager_create_data_source(dataDeviceManager);
    wl_data_source_add_listener(source, &kSourceListener, this);
    for (const char* type : kTextTypes) wl_data_source_offer(source, type);
    wl_data_device_set_selection(dataDevice, source, lastSerial);
    Flush();
}

// Another client reads our text: all of it into the pipe, then its end.
void WaylandDriver::OnSourceSend(wl_data_source*, const char*, int fd) {
    const char* at = clipboardText.data();
    size_t left = clipboardText.size();
    while (left > 0) {
        ssize_t written = write(fd, at, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        at += written;
        left -= static_cast<size_t>(written);
    }
    close(fd);
}

void WaylandDriver::OnSourceCancelled(wl_data_source* cancelled) {
    wl_data_source_destroy(cancelled);
    if (cancelled == source) source = nullptr;
}

int WaylandDriver::GetClipboardText(char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    buffer[0] = '\0';
    std::string text;
    if (source != nullptr) {
        text = clipboardText;
    } else if (selection != nullptr && selectionText) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return 0;
        wl_data_offer_receive(selection, kTextTypes[0], ends[1]);
        close(ends[1]);
        Flush();
        int64_t until = NowMilliseconds() + kPasteWaitMilliseconds;
        char chunk[4096];
        for (;;) {
            pollfd reader{ends[0], POLLIN, 0};
            int64_t now = NowMilliseconds();
            if (now >= until || poll(&reader, 1, static_cast<int>(until - now)) <= 0) break;
            ssize_t got = read(ends[0], chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            text.append(chunk, static_cast<size_t>(got));
            if (text.size() >= static_cast<size_t>(size)) break;
        }
        close(ends[0]);
    }
    size_t length = Utf8CutBytes(text.data(), text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

}  // namespace platform::wayland
