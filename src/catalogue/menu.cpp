/*
 * Describes the main menu as a flat table in which each row carries its nesting depth, and hands
 * it out as a read-only span. The tree is implied by order alone: a row's children are the rows
 * directly after it that are one level deeper, up to the next row at its own depth or above.
 * has_children reads that relation from two neighbouring rows, so rows cannot be moved or sorted
 * without changing the tree. Only a few rows carry a command; the others are headings or lines of
 * advice.
 */
#include "catalogue/menu.h"

#include <array>

namespace catalogue {

namespace {

// Builds an ordinary row. Command defaults to None, so a row does something of its own only when a
// command is passed explicitly, as for reset, exit and Printer Setup. The last field is set to
// true here; a row that needs false has to be written out in full, as Print2 is at the end of the
// table.
constexpr MenuItem item(int depth, std::string_view caption, std::string_view name, Command command = Command::None) {
  return {depth, caption, name, command, true};
}

// Rows are listed parent first, and depth may rise by only one from a row to the next, though it
// may fall by several: "Verify property income" (2) leads to "Actual income" (3), whose depth 4
// row makes it a parent as well. Captions may repeat, so the name tells such rows apart, as with
// Tiles1 and Tiles2 or Roof1 and Roof2. A name need not follow its caption: "drains" is called
// locks1. The row beginning "for same type of units" continues the sentence of the row before it,
// so the two must stay together.
constexpr auto kMenu = std::to_array<MenuItem>({
    item(0, "Main", "Main1"),
    item(1, "reset", "reset1", Command::Reset),
    item(1, "exit", "exit1", Command::Exit),

    item(0, "Advice", "Principles1"),
    item(1, "Principles", "Principles2"),
    item(2, "Seller's price not relevant", "Sellerspricenotrelevant1"),
    item(2, "You determine value of property", "Youdeterminevalueofproperty1"),
    item(2, "Your property value are your offer", "Yourpropertyvalueisyouroffer1"),
    item(2, "Value is based on current cash flow of property for multi units", "Valueisbasedoncashflowofproperty1"),
    item(1, "Property Evaluation", "PropertyEvaluation1"),
    item(2, "Verify property income", "Verifypropertincome1"),
    item(3, "Actual income ( real figures of last year)", "Actualincome1"),
    item(4, "", ""),
    item(3, "Actual potential income (100% occupence)", "Actualpotentialincome1"),
    item(3, "Future potential income (100% occupence, todays market rents, other income)", "Futurepotentialincome1"),
    item(2, "Verify expenses", "Verifyexpenses1"),
    item(2, "Determine net operating income", "Determinenetoperatingincome1"),
    item(2, "Find capitalization rate and valuation", "Findcapitalizationrateandvaluation1"),
    item(3, "Capitalization = Net operating income divided by purchase price",
         "CapitalizationNetoperatingincomedividedbypurchaseprice1"),
    item(3, "Capitalization rate can be obtained from brokers, agents, sale guides",
         "Capitalizationratecanbeobtainedfrombrokersagentssaleguides1"),
    item(3, "Capitalization rate obtained for area by taking average income",
         "Capitalizationrateobtainedforareabytaking1"),
    item(3, "for same type of units in that area divided by average purchase price", "forsametypeofunitsinthatarea1"),
    item(2, "Calculate loan payment", "Calculateloanpayment1"),
    item(2, "Calculate profit or cash on cash return", "Calculateprofitorcashoncashreturn1"),

    item(0, "Expenses", "expenses1"),
    item(1, "Repairs and maintenance", "repairsandmaintenance1"),
    item(2, "Paint", "Paint1"),
    item(2, "Tiles", "Tiles1"),
    item(2, "Roof", "Roof1"),
    item(2, "Water Pipes", "Pipes1"),
    item(2, "Electicity", "Electicity1"),
    item(2, "drains", "locks1"),
    item(1, "Utilities", "utilities1"),
    item(2, "Refuse and Waste removal", "RefuseandWasteremoval1"),
    item(2, "Garden services", "Gardenservices1"),
    item(2, "Security", "Security1"),
    item(1, "Property tax", "Propertytax1"),
    item(1, "Insurance", "Insurance1"),
    item(1, "Replacement reserve", "Replacementreserve1"),
    item(2, "Geysers", "Geysers1"),
    item(2, "Carpets", "Carpets1"),
    item(2, "Roofs", "Roofs1"),
    item(2, "Tiles", "Tiles2"),
    item(2, "Fixtures", "Fixtures1"),
    item(1, "Property/Rental Management", "PropertyManagement1"),
    item(2, "Rental agency", "Rentalagency1"),
    item(2, "Building Manager", "BuildingManager1"),
    item(1, "Levy if any", "Levyifsingleunitisownedinmultiunit1"),

    item(0, "Profit", "Profit1"),
    item(1, "Profit = Nett income - Loan payment ", "ProfitNettincomeLoanpayment1"),
    item(1, "Cash on cash = Profit / Deposit", "CashoncashProfitDeposit1"),

    item(0, "Due Diligence", "DueDiligence1"),
    item(1, "Purpose to verify potential income", "Purposetoverifypotentialincome1"),
    item(1, "Check rental agreements", "Checkrentalagreements1"),
    item(1, "Check monthly rental rates", "Checkmonthlyrentalrates1"),
    item(1, "Resident deposits is transferable", "Residentdepositsistransferable1"),
    item(1, "Quality of residents", "Qualityofresidents1"),
    item(1, "Lifestyle of residents", "Lifestyleofresidents1"),
    item(1, "Are all rented apartments really rented", "Areallrentedapartmentsreallyrented1"),
    item(1, "Missing furniture or near end of life items", "Missingfurnitureornearendoflifeitems1"),
    item(1, "Check water, fire or resident damage", "Checkwaterfireorresidentdamage1"),
    item(1, "Pest problems", "Pestproblems1"),
    item(1, "Fire code violations", "Firecodeviolations1"),
    item(1, "Occupational certificate on date", "Occupationalcertificateondate1"),
    item(1, "Check service agreements", "Checkserviceagreements1"),
    item(2, "pool", "pool1"),
    item(2, "Heating", "Heating1"),
    item(2, "Air conditioning and cooling", "Airconditioningandcooling1"),
    item(2, "Laundry", "Laundry1"),
    item(2, "Cable and alarms", "Cableandalarms1"),
    item(2, "Parking contracts", "Parkingcontracts1"),
    item(2, "Advertising contracts", "Advertisingcontracts1"),
    item(2, "TV contracts", "TVcontracts1"),
    item(1, "Exterior inspection", "Exteriorinspection1"),
    item(2, "Roof", "Roof2"),
    item(2, "Cooling, heating, ventilation systems", "Coolingheatingventilationsystems1"),
    item(2, "Electrical wiring", "Electricalwiring1"),
    item(2, "Plumbing", "Plumbing1"),
    item(2, "Condition of paint and trim", "Conditionofpaintandtrim1"),
    item(2, "Condition of driveways and parking lots", "Conditionofdrivewaysandparkinglots1"),
    item(2, "Garden", "Garden1"),
    item(2, "Pool", "Pool2"),
    item(1, "Books and Records", "BooksandRecords1"),
    item(2, "24 months of income and expenses records", "N24monthsofincomeandexpensesrecords1"),
    item(2, "All service agreements", "Allserviceagreements1"),
    item(2, "Current rent roll", "Currentrentroll1"),
    item(2, "Utility bills - contact the companies to verify", "Utilitybillscontactthecompaniestoverify1"),
    item(2, "Payroll information", "Payrollinformation1"),

    item(0, "about", "about1"),
    item(1, "This program: Brackwood", "ThisprogramBrackwood1"),
    // The credit names what the worksheet applies; the program is based on no
    // book. There is no public home page and no contact address yet.
    item(1, "Based on standard methods: rent by unit size less vacancy, capitalization rate, annuity loan",
         "Basedonstandardmethods1"),
    item(1, "version 7.0", "version701"),
    item(1, "Home page: none yet", "Homepage1"),
    item(1, "E-mail: none yet", "Email1"),

    item(0, "Print", "Print1"),
    item(1, "Printer Setup", "PrinterSetup1", Command::PrinterSetup),
    {1, "Print", "Print2", Command::None, false},
});

}  // namespace

// The span views static storage, so it stays valid for the whole run. A row's position in it is
// the index that has_children expects.
std::span<const MenuItem> menu_items() { return kMenu; }

// Looking one row ahead is enough because children directly follow their parent. Row 0, "Main" at
// depth 0, is followed by "reset" at depth 1, so the answer is true; "reset" is followed by "exit"
// at the same depth, and "exit" by "Advice" at depth 0, so both give false. The size test must
// stay on the left: for the last row it settles the answer before the row after it would be read.
bool has_children(std::size_t index) { return index + 1 < kMenu.size() && kMenu[index + 1].depth > kMenu[index].depth; }

}  // namespace catalogue
