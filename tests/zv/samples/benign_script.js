// harmless browser code with the same words
function evaluate(expr) { return eval('(' + expr + ')'); }
var system = { exec: function (cmd) { return cmd; } };
console.log(atob('aGVsbG8gd29ybGQ='));
