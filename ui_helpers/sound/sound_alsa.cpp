// The MIDI output over the ALSA sequencer: one output port of our own,
// connected to a synthesiser or MIDI port, and short messages sent at once.
#include <alsa/asoundlib.h>

#include <cstdlib>
#include <set>
#include <string>

#include "ui_helpers/sound/adds_sound.h"

namespace {

// A null seq_ means closed, and each public method tests it first. ShortMsg keeps sounding_ in
// step with the notes it starts and stops, so that Reset knows which ones to end.
class AlsaMidiOutput : public MidiOutput {
 public:
  ~AlsaMidiOutput() override { Close(); }

  bool Open() override {
    // A second Open is refused and leaves the connection in use as it was.
    if (seq_) return false;
    if (snd_seq_open(&seq_, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0) {
      seq_ = nullptr;
      return false;
    }
    snd_seq_set_client_name(seq_, "Ostrevo");
    port_ = snd_seq_create_simple_port(seq_, "salida", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                       SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    int client = -1, port = -1;
    // The checks run in order, since Destination needs the open sequencer and the connection needs
    // both ports. Closing the sequencer on failure also removes the port just created, and the
    // null handle lets Open be tried again.
    if (port_ < 0 || !Destination(client, port) || snd_seq_connect_to(seq_, port_, client, port) < 0) {
      snd_seq_close(seq_);
      seq_ = nullptr;
      return false;
    }
    return true;
  }

  bool Close() override {
    if (!seq_) return false;
    snd_seq_drain_output(seq_);
    snd_seq_close(seq_);
    seq_ = nullptr;
    sounding_.clear();
    return true;
  }

  void ShortMsg(uint32_t m) override {
    if (!seq_) return;
    // For 144 + 60 * 256 + 96 * 65536 this gives status 0x90 on channel 0, note 60 and velocity
    // 96. The masks keep both data values within 0 to 127.
    const int status = m & 0xFF, d1 = (m >> 8) & 0x7F, d2 = (m >> 16) & 0x7F, ch = status & 0x0F;
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    switch (status & 0xF0) {
      case 0x90:
        snd_seq_ev_set_noteon(&ev, ch, d1, d2);
        // Channel and note share one number: note 60 on channel 1 is 188, which Reset splits again
        // by dividing by 128.
        sounding_.insert(ch * 128 + d1);
        break;
      case 0x80:
        snd_seq_ev_set_noteoff(&ev, ch, d1, d2);
        sounding_.erase(ch * 128 + d1);
        break;
      case 0xB0:
        snd_seq_ev_set_controller(&ev, ch, d1, d2);
        break;
      case 0xC0:
        snd_seq_ev_set_pgmchange(&ev, ch, d1);
        break;
      default:
        return;
    }
    Send(ev);
  }

  void Reset() override {
    if (!seq_) return;
    // Each note known to sound gets its own note-off before the general message goes to the
    // sixteen channels.
    for (int key : sounding_) {
      snd_seq_event_t ev;
      snd_seq_ev_clear(&ev);
      snd_seq_ev_set_noteoff(&ev, key / 128, key % 128, 0);
      Send(ev);
    }
    sounding_.clear();
    for (int ch = 0; ch < 16; ++ch) {
      snd_seq_event_t ev;
      snd_seq_ev_clear(&ev);
      snd_seq_ev_set_controller(&ev, ch, 123, 0);  // all notes off
      Send(ev);
    }
  }

 private:
  // The event goes to whatever is subscribed to our port, which is the destination connected in
  // Open. Direct output passes by queue and buffer, so the rhythm comes from the caller's waits
  // alone.
  void Send(snd_seq_event_t& ev) {
    snd_seq_ev_set_source(&ev, port_);
    snd_seq_ev_set_subs(&ev);
    snd_seq_ev_set_direct(&ev);
    snd_seq_event_output_direct(seq_, &ev);
  }

  // The port named by OSTREVO_MIDI_PORT, else the first writable port of
  // another client that is a synthesiser or a MIDI device.
  bool Destination(int& client, int& port) {
    if (const char* named = std::getenv("OSTREVO_MIDI_PORT")) {
      snd_seq_addr_t addr;
      // A named port that cannot be parsed fails the open; there is no fall back to the search.
      if (snd_seq_parse_address(seq_, &addr, named) < 0) return false;
      client = addr.client;
      port = addr.port;
      return true;
    }
    snd_seq_client_info_t* ci;
    snd_seq_port_info_t* pi;
    // These records live on the stack until the function returns and must not be freed.
    snd_seq_client_info_alloca(&ci);
    snd_seq_port_info_alloca(&pi);
    // Starting from -1 makes the query begin at the first client, and likewise for the ports
    // below.
    snd_seq_client_info_set_client(ci, -1);
    const int self = snd_seq_client_id(seq_);
    while (snd_seq_query_next_client(seq_, ci) >= 0) {
      const int c = snd_seq_client_info_get_client(ci);
      if (c == self || c == SND_SEQ_CLIENT_SYSTEM) continue;
      snd_seq_port_info_set_client(pi, c);
      snd_seq_port_info_set_port(pi, -1);
      while (snd_seq_query_next_port(seq_, pi) >= 0) {
        const unsigned caps = snd_seq_port_info_get_capability(pi);
        const unsigned type = snd_seq_port_info_get_type(pi);
        const unsigned want = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
        // Both bits are needed: the port must accept events and also allow others to subscribe to
        // it.
        if ((caps & want) != want) continue;
        if (!(type &
              (SND_SEQ_PORT_TYPE_SYNTH | SND_SEQ_PORT_TYPE_SYNTHESIZER | SND_SEQ_PORT_TYPE_MIDI_GENERIC)))
          continue;
        client = c;
        port = snd_seq_port_info_get_port(pi);
        return true;
      }
    }
    return false;
  }

  snd_seq_t* seq_ = nullptr;
  int port_ = -1;
  std::set<int> sounding_;
};

}  // namespace

std::unique_ptr<MidiOutput> MakeAlsaMidiOutput() { return std::make_unique<AlsaMidiOutput>(); }
