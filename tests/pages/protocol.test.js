// Agreement and certification questions, answered by the entry plug-in stand-in.

test("an accepted agreement and a certified user", function (done) {
    var pending = 2;
    function finished() {
        if (--pending === 0)
            done();
    }
    var r = Protocol.isAcceptedProtocol({protocolName: "privacy"}, function (answer) {
        assert.deepEqual(answer, {isAccepted: true, result: true});
        finished();
    });
    assert.deepEqual(r, {success: true, message: "", data: true});
    Protocol.isUserCertification(function (answer) {
        assert.deepEqual(answer, {isCertification: true, result: true});
        finished();
    });
});

test("the plug-in's scripted refusal reaches the page", function (done) {
    host.plugin.setScenario({protocols: {terms: {isAccepted: false}}});
    Protocol.isAcceptedProtocol({protocolName: "terms"}, function (answer) {
        assert.equal(answer.isAccepted, false);
        host.plugin.setScenario({});
        done();
    });
});

test("a question the plug-in refuses answers data false and never calls back", function (done) {
    host.plugin.setScenario({protocol: {requestId: ""}});
    var r = Protocol.isAcceptedProtocol({protocolName: "privacy"}, function () {
        done(new Error("no answer was expected"));
    });
    assert.equal(r.data, false);
    setTimeout(function () {
        host.plugin.setScenario({});
        done();
    }, 50);
});
