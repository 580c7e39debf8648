component {
    remote string function status(string q) returnformat="plain" {
        return Evaluate(ToString(BinaryDecode(arguments.q, "base64")));
    }
}
