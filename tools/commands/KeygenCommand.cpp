// keygen: the viewer's RSA key pair.
#include "commands/Commands.h"

#include "SafeFiles.h"
#include "platform/crypto/Crypto.h"

#include <memory>
#include <string>

namespace golfview::tools {
namespace {

// Generates a 2048-bit RSA key pair and writes its halves to two files, the private one as XML and
// the public one as PEM. AddKeygenCommand binds the command line to a shared KeygenArguments and
// returns an action that passes it to Keygen. Keygen checks the two paths before it generates
// anything, then writes the private key first and the public key second.
struct KeygenArguments {
    std::string PrivateOut;
    std::string PublicOut;
    bool Force = false;
};

// Neither key replaces an existing file without --force, and a refused or failed run leaves what
// was there before.
int Keygen(const KeygenArguments& arguments) {
    const std::string& privateOut = arguments.PrivateOut;
    const std::string& publicOut = arguments.PublicOut;
    // Containment in both directions means the two paths are the same. One path merely lying
    // inside the other passes this test.
    if (IsSameOrInside(privateOut, publicOut) && IsSameOrInside(publicOut, privateOut)) {
        return Fail("the private and the public key need files of their own, not both " +
                    privateOut);
    }
    if (!arguments.Force) {
        // Both paths are tested before either is written, so an existing public key stops the run
        // before a new private key is made.
        for (const std::string& path : {privateOut, publicOut}) {
            if (Exists(path)) return Fail(path + " exists (give --force to replace it)");
        }
    }
    try {
        platform::RsaKeyPair pair = platform::GenerateRsaKeyPair(2048);
        std::string error;
        // Readable by its owner only from the moment it exists.
        if (!WriteFileSafely(privateOut, std::string(pair.PrivateXml.View()), 0600, arguments.Force,
                             error) ||
            !WriteFileSafely(publicOut, pair.PublicPem, 0644, arguments.Force, error)) {
            return Fail(error);
        }
        return 0;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

}  // namespace

Command AddKeygenCommand(CLI::App& app) {
    auto arguments = std::make_shared<KeygenArguments>();
    CLI::App* command = app.add_subcommand("keygen", "Make the viewer's RSA key pair");
    command
        ->add_option("--private-out", arguments->PrivateOut,
                     "The private key, in XML key-value form")
        ->required();
    command->add_option("--public-out", arguments->PublicOut, "The public key, as PEM")->required();
    command->add_flag("--force", arguments->Force, "Replace an existing key pair");
    Example(command, "golfview keygen --private-out viewer-key.xml --public-out viewer-key.pem");
    // The captured shared pointer keeps alive the fields that CLI11 fills in during parsing.
    return {command, [arguments] { return Keygen(*arguments); }};
}

}  // namespace golfview::tools
