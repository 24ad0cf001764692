// The built-in system, used when ZQ_SIM_SYSTEM is unset or empty: a VXI carrier with a 7260 and a
// card of another model, an LXI carrier with a 7260 of the AB variant that takes 300 ms to open,
// and two resources that are not carriers.
#include "zqsim.h"

namespace zqsim {

QByteArray defaultSystemText()
{
    return QByteArrayLiteral(R"(# The built-in simulated system, used when ZQ_SIM_SYSTEM is unset or empty.
resources:
  # A VXI carrier in VXI slot 3: a 7260 in FC 1, a card of another model in FC 2.
  - descriptor: VXI0::3::INSTR
    slot: 3
    carrier: {model: 5500, slots: [0xC61E, 0xC51A]}

  # An LXI carrier that takes 300 ms to open: FC 1 empty, a 7260 of the AB variant in FC 2.
  - descriptor: TCPIP0::192.168.2.60::inst0::INSTR
    address: 192.168.2.60
    hostname: daq-rack-1
    deviceName: inst0
    openDelayMs: 300
    carrier:
      model: 5560
      slots:
        - 0
        - {code: 0xC61E, variant: 0x4000}

  # Two resources that are not carriers of the family.
  - descriptor: ASRL1::INSTR
  - descriptor: GPIB0::7::INSTR
)");
}

} // namespace zqsim
